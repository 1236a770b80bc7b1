/*
 * Keeps the ownership tree: a component adds itself to its owner's list when created and removes
 * itself when destroyed, and destroying an owner first frees everything it owns, the last added
 * first.
 */
#include "platform/vcl/component.h"

#include <algorithm>

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ != nullptr) std::erase(owner_->components_, this);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Clearing owner_ first stops the child's destructor from erasing itself from the list
        // being emptied here.
        last->owner_ = nullptr;
        last->Free();
    }
}

TComponent* TComponent::Components(int i) const {
    return i >= 0 && i < ComponentCount() ? components_[static_cast<size_t>(i)] : nullptr;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : components_)
        if (!name.empty() && c->Name() == name) return c;
    return nullptr;
}

}  // namespace vcl
