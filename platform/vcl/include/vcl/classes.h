// Components (owned objects with names) and string lists.
#pragma once

#include "vcl/sysutils.h"

#include <string>
#include <vector>

// A component frees the components it owns, the last created first. The owner's list holds
// plain pointers because a component also leaves it when it is deleted on its own.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }
    TComponent* FindComponent(const std::string& name) const;

    // Runs while the object is still whole, just before it is deleted by its owner.
    virtual void BeforeDestruction() {}

protected:
    void DestroyComponents();

private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    // An index outside 0 to Count() - 1 raises EStringListError.
    virtual std::string Get(int index) const = 0;
    // Returns the index of the new string.
    virtual int Add(const std::string& s) = 0;
    virtual void Clear() = 0;

    std::string operator[](int index) const { return Get(index); }

protected:
    [[noreturn]] static void IndexError(int index);
};
