// The keyboard history of one canvas: the last 64 presses and releases with
// their times, and after each one a snapshot of the 256 virtual keys that were
// down. The canvas's input dispatcher asks it which keys are held (the tool
// modifiers), whether nothing is held, and whether a key was just tapped.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace neet {

class CKeySequence {
public:
    static constexpr int kEvents = 64;
    static constexpr int kKeys = 256;

    struct Event {
        uint16_t key = 0;
        bool down = false;
        uint64_t time = 0;  // NTick milliseconds
    };
    using Snapshot = std::array<uint8_t, kKeys>;

    CKeySequence();

    // Empties the history: no event, no key down.
    void Clear();
    // Records a press (release) of the key's low 8 bits. A press of a key
    // already down, or a release of a key not down, leaves no trace: false.
    bool OnKeyDown(uint16_t key);
    bool OnKeyUp(uint16_t key);

    // n steps back: 0 is the latest event and the snapshot taken after it.
    const Snapshot& KeyState(int n) const { return snapshots_[Index(n)]; }
    int Index(int n) const;
    void GetKey(uint16_t* key, bool* down, uint64_t* time, int n) const;

    // The latest event releases the key that the event before pressed; *ms is
    // the time it was held.
    bool UniqueDownUp(uint16_t key, uint64_t* ms) const;
    // Exactly these keys are down now (as many keys down as listed, all listed).
    bool JustKeydown(std::initializer_list<uint16_t> keys) const;
    bool JustKeydown(const uint16_t* keys, int count) const;
    // This key and no other is down.
    bool JustKeydown(uint16_t key) const;
    bool NoKeydown() const;
    // None of the keys that act on the canvas is held now, asked of the system
    // rather than of the history.
    bool NoKeydownRT() const;
    // The codes of the keys down now, ascending, each followed by a comma.
    std::string String() const;

private:
    bool Record(uint16_t key, bool down);

    int position_ = 0;
    std::array<Snapshot, kEvents> snapshots_{};
    std::array<Event, kEvents> events_{};
};

}  // namespace neet
