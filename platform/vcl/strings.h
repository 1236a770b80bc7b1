// Lists of strings: TStrings is what controls hand out for their items and
// lines; TStringList keeps its strings itself.
#pragma once

#include <string>
#include <vector>

namespace vcl {

class TStrings {
public:
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    // String i; empty when i is out of range.
    virtual std::wstring Strings(int i) const = 0;
    // Out-of-range indices change nothing.
    virtual void SetStrings(int i, const std::wstring& s) = 0;
    // Inserts before i (at the end for i = Count()).
    virtual void Insert(int i, const std::wstring& s) = 0;
    virtual void Delete(int i) = 0;
    virtual void Clear() = 0;

    std::wstring operator[](int i) const { return Strings(i); }
    // Appends and returns the new string's index.
    int Add(const std::wstring& s);
    // The first index of s; -1 when it is not listed.
    int IndexOf(const std::wstring& s) const;
};

class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(items_.size()); }
    std::wstring Strings(int i) const override;
    void SetStrings(int i, const std::wstring& s) override;
    void Insert(int i, const std::wstring& s) override;
    void Delete(int i) override;
    void Clear() override { items_.clear(); }

private:
    std::vector<std::wstring> items_;
};

}  // namespace vcl
