/*
 * Keeps an ownership tree of named components, a two-way watch list for destruction notices, and
 * the process-wide list of forms. A component joins its owner's list when constructed and leaves
 * it when destroyed. Destroying a component first frees what it owns, then tells its watchers and
 * its owner. Names match through sameName, and paths resolve through the global forms and then one
 * level of owned components.
 */
#include "platform/components.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// Names are equal only at equal byte length. ASCII bytes compare case-insensitively and other
// bytes exactly. A lead byte from 0x81 up takes the next byte with it, so a trail byte that looks
// like an ASCII letter is never case-folded.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x < 0x80 && y < 0x80) {
            if (std::toupper(x) != std::toupper(y))
                return false;
        } else if (x != y) {
            return false;
        } else if (x >= 0x81 && i + 1 < a.size()) {
            // Double-byte character: the trail byte is compared as it is.
            ++i;
            if (a[i] != b[i])
                return false;
        }
    }
    return true;
}

std::vector<Form*>& forms()
{
    // A function-local static is built on first use, so a form constructed during static
    // initialisation still finds a list.
    static std::vector<Form*> list;
    return list;
}

void erase(std::vector<Component*>& v, Component* c)
{
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

} // namespace

Component::Component(Component* owner, std::string name) : owner_(owner), name_(std::move(name))
{
    if (owner_)
        owner_->insertOwned(this);
}

Component::~Component()
{
    // Free owned components, last first, as an owner does.
    while (!owned_.empty())
        delete owned_.back();
    // Each owned destructor removes itself through removeOwned, which is what ends the loop above.
    // Iterating a copy lets a watcher's notifyRemoved call unwatch, which edits watchers_.
    for (Component* w : std::vector<Component*>(watchers_)) {
        erase(w->watched_, this);
        w->notifyRemoved(this);
    }
    for (Component* w : watched_)
        erase(w->watchers_, this);
    if (owner_) {
        owner_->notifyRemoved(this);
        owner_->removeOwned(this);
    }
}

Component* Component::findComponent(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    for (Component* c : owned_)
        if (sameName(c->name(), name))
            return c;
    return nullptr;
}

void Component::watch(Component* other)
{
    if (!other || other == this)
        return;
    if (std::find(watched_.begin(), watched_.end(), other) == watched_.end()) {
        watched_.push_back(other);
        other->watchers_.push_back(this);
    }
}

void Component::unwatch(Component* other)
{
    if (!other)
        return;
    erase(watched_, other);
    erase(other->watchers_, this);
}

void Component::insertOwned(Component* c)
{
    owned_.push_back(c);
}

void Component::removeOwned(Component* c)
{
    erase(owned_, c);
}

Form::Form(std::string name, Kind kind) : Component(nullptr, std::move(name)), kind_(kind)
{
    forms().push_back(this);
}

Form::~Form()
{
    forms().erase(std::remove(forms().begin(), forms().end(), this), forms().end());
}

const std::vector<Form*>& globalForms()
{
    return forms();
}

Form* findGlobalForm(std::string_view name)
{
    for (Form* f : forms())
        if (sameName(f->name(), name))
            return f;
    return nullptr;
}

// With a dot the owner is not consulted. "Main.Orders.Amount" finds form Main and its component
// Orders, and returns rest "Amount". A missing form or component gives an empty result.
ComponentPath findComponentByPath(const Component* owner, std::string_view path)
{
    size_t dot = path.find('.');
    if (dot == std::string_view::npos)
        return {owner ? owner->findComponent(path) : nullptr, {}};
    Form* form = findGlobalForm(path.substr(0, dot));
    if (!form)
        return {};
    std::string_view rest = path.substr(dot + 1);
    size_t second = rest.find('.');
    if (second == std::string_view::npos)
        return {form->findComponent(rest), {}};
    Component* c = form->findComponent(rest.substr(0, second));
    if (!c)
        return {};
    return {c, std::string(rest.substr(second + 1))};
}

} // namespace platform
