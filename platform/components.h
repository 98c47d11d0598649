#pragma once
// Named components owned by forms and data modules, the application's list of forms,
// lookup by name and removal notification. An owner frees the components it owns.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Component {
public:
    explicit Component(Component* owner = nullptr, std::string name = {});
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Component* owner() const { return owner_; }

    // Components owned by this one, in creation order.
    const std::vector<Component*>& components() const { return owned_; }
    // A directly owned component by name (ASCII case-insensitive), or nullptr.
    Component* findComponent(std::string_view name) const;

    // Ask to be told (through notifyRemoved) when `other` is destroyed.
    void watch(Component* other);
    void unwatch(Component* other);

protected:
    virtual void notifyRemoved(Component* removed) { (void)removed; }

private:
    void insertOwned(Component* c);
    void removeOwned(Component* c);

    Component* owner_;
    std::string name_;
    std::vector<Component*> owned_;
    std::vector<Component*> watchers_; // told when this is destroyed
    std::vector<Component*> watched_;  // this watches them
};

// The application's global components: forms and data modules that registered
// themselves. They unregister when destroyed.
class Form : public Component {
public:
    enum class Kind { Form, DataModule };
    explicit Form(std::string name, Kind kind = Kind::Form);
    ~Form() override;
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

const std::vector<Form*>& globalForms();
Form* findGlobalForm(std::string_view name);

// A component named by a path: "Name" among owner's components; "Form.Name" through
// the global forms; "Form.Component.Rest" further into that component. The rest after
// the second period is handed to the component's own lookup (fields of datasets).
struct ComponentPath {
    Component* component = nullptr;
    std::string rest; // what is left after the component part (empty when none)
};
ComponentPath findComponentByPath(const Component* owner, std::string_view path);

} // namespace platform
