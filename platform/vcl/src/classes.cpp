/*
 * Implements component ownership: a component joins its owner's list when it is constructed and
 * leaves it when it is destroyed. An owner destroys its components last first, calling
 * BeforeDestruction on each before the delete.
 */
#include "vcl/classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ != nullptr) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* component : components_)
        if (component->Name() == name) return component;
    return nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* component = components_.back();
        // Popped and detached before the delete, so the child's destructor finds no owner and
        // never searches this list while it is being emptied.
        components_.pop_back();
        component->owner_ = nullptr;
        component->BeforeDestruction();
        delete component;
    }
}

void TStrings::IndexError(int index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}
