// The fuzz targets: each takes one input of arbitrary bytes, drives a reader
// or a codec with it, and checks what must hold whatever the bytes are. A
// check that fails stops the program (FuzzCheck), so libFuzzer keeps the input
// as a crash and the corpus replay in the tests fails on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kvfuzz {

struct FuzzTarget {
    const char* name;  // also the folder of its corpus: fuzz/corpus/<name>
    int (*run)(const uint8_t* data, size_t size);
};

// Every target, in one list for the fuzzer programs and the corpus replay.
std::span<const FuzzTarget> Targets();

int FuzzConfigFile(const uint8_t* data, size_t size);
int FuzzMainConfig(const uint8_t* data, size_t size);
int FuzzLockList(const uint8_t* data, size_t size);
int FuzzShortcutXml(const uint8_t* data, size_t size);
int FuzzZlib(const uint8_t* data, size_t size);
int FuzzText(const uint8_t* data, size_t size);
int FuzzBitBuffer(const uint8_t* data, size_t size);
int FuzzPng(const uint8_t* data, size_t size);
int FuzzBmp(const uint8_t* data, size_t size);
int FuzzTiff(const uint8_t* data, size_t size);
int FuzzJpeg(const uint8_t* data, size_t size);
int FuzzEmbeddedProfile(const uint8_t* data, size_t size);
int FuzzObj(const uint8_t* data, size_t size);
int FuzzMqo(const uint8_t* data, size_t size);
int FuzzInstanceFrame(const uint8_t* data, size_t size);
int FuzzPacDecode(const uint8_t* data, size_t size);
int FuzzTileStream(const uint8_t* data, size_t size);
int FuzzTextProperty(const uint8_t* data, size_t size);
int FuzzLayerOverlay(const uint8_t* data, size_t size);
int FuzzKviOpen(const uint8_t* data, size_t size);
int FuzzKvpOpen(const uint8_t* data, size_t size);
int FuzzRvlOpen(const uint8_t* data, size_t size);

// Prints what failed and aborts when ok is false.
void FuzzCheck(bool ok, const char* what);

// A memory file holding the bytes, for readers that take a path (as a
// document on disk), closed at scope end.
class CMemoryFile {
public:
    CMemoryFile(const uint8_t* data, size_t size);
    ~CMemoryFile();
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;
    // Its /proc path.
    std::wstring Path() const;
    long Size() const;

private:
    int fd_;
};

// A temporary folder for targets that go through files: one for the process,
// removed at exit. TMPDIR on a RAM disk keeps their saves (which may sync to
// disk) fast while fuzzing.
const std::string& FuzzWorkDir();

}  // namespace kvfuzz
