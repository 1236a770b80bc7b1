#include "app/messages/layer_messages.h"

#include "app/messages/message_table.h"

namespace {

constexpr TMessageRow kLayerStr[] = {
    {8, L"このレイヤー位置には追加できません", L"Cannot add to this layer position", L"无法添加到该图层位置"},
};
static_assert(SortedById(kLayerStr));

}  // namespace

std::wstring LayerStr(int id) { return LookupMessage(kLayerStr, id); }
