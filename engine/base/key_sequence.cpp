/*
 * Records key presses and releases in two parallel rings of 64 slots: events_ holds each
 * transition with its NTick time, and snapshots_ holds the state of all 256 keys after that
 * transition. position_ is the slot the next record writes, and Index(n) maps "n steps back" to a
 * slot. Queries therefore read the latest snapshot without replaying events. Only transitions that
 * change a key's state are stored, so repeated presses of a held key never fill the event ring.
 */
#include "engine/base/key_sequence.h"

#include "engine/base/system.h"

namespace neet {

namespace {

// The keys whose holding changes what a canvas tool does, in the order they
// are polled: letters, digits, then the editing, modifier, navigation and
// function keys.
constexpr uint8_t kOtherPolledKeys[] = {8,  9,  12, 13, 16, 17, 18,  27,  32,  37,  38,  39,  40,  45,  46,
                                        107, 109, 29, 33, 34, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};

}  // namespace

CKeySequence::CKeySequence() { Clear(); }

void CKeySequence::Clear() {
    position_ = 0;
    for (Snapshot& s : snapshots_) s.fill(0);
    events_.fill(Event{});
}

// With position_ 0 and n 0: ((-1) % 64 + 64) % 64 = 63. The second modulo keeps C++'s negative
// remainder in range, and any n of 64 or more wraps around the ring.
int CKeySequence::Index(int n) const { return ((position_ - 1 - n) % kEvents + kEvents) % kEvents; }

bool CKeySequence::Record(uint16_t key, bool down) {
    const uint8_t k = static_cast<uint8_t>(key & 0xFF);
    // Copies the latest snapshot so the new one differs only in key k. After Clear every snapshot
    // is zero, so the first press starts from no key down.
    Snapshot next = snapshots_[Index(0)];
    if ((next[k] != 0) == down) return false;
    next[k] = down ? 1 : 0;
    snapshots_[position_] = next;
    events_[position_] = Event{k, down, NTick()};
    // After 64 records, each new one overwrites the oldest slot.
    position_ = (position_ + 1) % kEvents;
    return true;
}

bool CKeySequence::OnKeyDown(uint16_t key) { return Record(key, true); }

bool CKeySequence::OnKeyUp(uint16_t key) { return Record(key, false); }

void CKeySequence::GetKey(uint16_t* key, bool* down, uint64_t* time, int n) const {
    const Event& e = events_[Index(n)];
    if (key != nullptr) *key = e.key;
    if (down != nullptr) *down = e.down;
    if (time != nullptr) *time = e.time;
}

bool CKeySequence::UniqueDownUp(uint16_t key, uint64_t* ms) const {
    const Event& up = events_[Index(0)];
    const Event& down = events_[Index(1)];
    const uint16_t k = key & 0xFF;
    if (up.down || up.key != k || !down.down || down.key != k) return false;
    // An unsigned difference of the two recorded NTick times.
    if (ms != nullptr) *ms = up.time - down.time;
    return true;
}

// Every held key must be listed and the number held must equal count. A duplicate in keys
// therefore makes the answer false. With A and Shift held, {Shift, A} is true and {Shift} is
// false.
bool CKeySequence::JustKeydown(const uint16_t* keys, int count) const {
    const Snapshot& s = KeyState(0);
    int held = 0;
    for (int k = 0; k < kKeys; ++k) {
        if (s[k] == 0) continue;
        ++held;
        bool listed = false;
        // Only the low 8 bits are compared, matching what Record stores.
        for (int i = 0; i < count && !listed; ++i) listed = (keys[i] & 0xFF) == k;
        if (!listed) return false;
    }
    return held == count;
}

bool CKeySequence::JustKeydown(std::initializer_list<uint16_t> keys) const {
    return JustKeydown(keys.begin(), static_cast<int>(keys.size()));
}

bool CKeySequence::JustKeydown(uint16_t key) const { return JustKeydown(&key, 1); }

bool CKeySequence::NoKeydown() const {
    for (uint8_t v : KeyState(0))
        if (v != 0) return false;
    return true;
}

// Asks IsKeydown for each key instead of reading the snapshots, so the answer does not depend on
// events having been recorded.
bool CKeySequence::NoKeydownRT() const {
    for (uint16_t k = 'A'; k <= 'Z'; ++k)
        if (IsKeydown(k)) return false;
    for (uint16_t k = '0'; k <= '9'; ++k)
        if (IsKeydown(k)) return false;
    for (uint8_t k : kOtherPolledKeys)
        if (IsKeydown(k)) return false;
    return true;
}

std::string CKeySequence::String() const {
    std::string out;
    const Snapshot& s = KeyState(0);
    for (int k = 0; k < kKeys; ++k)
        if (s[k] != 0) out += std::to_string(k) + ",";
    return out;
}

}  // namespace neet
