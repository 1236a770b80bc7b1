// The roots of the component classes: TObject, and TComponent, which has a
// name and an owner that deletes it.
#pragma once

#include <string>
#include <vector>

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
    // Runs before the destructors, while the object is still whole (a form
    // fires OnDestroy here). Free and an owner freeing its components call it.
    virtual void BeforeDestruction() {}
    // Destroys the object, BeforeDestruction first.
    void Free() {
        BeforeDestruction();
        delete this;
    }
};

class TComponent : public TObject {
public:
    // The owner, when given, deletes this component with itself.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int i) const;
    // The owned component of that name; null when there is none.
    TComponent* FindComponent(const std::string& name) const;

    // Frees the owned components, the last created first. Classes that need
    // their components gone before their own parts call it in their destructor.
    void DestroyComponents();

private:
    TComponent* owner_ = nullptr;
    std::string name_;
    int tag_ = 0;
    std::vector<TComponent*> components_;
};

}  // namespace vcl
