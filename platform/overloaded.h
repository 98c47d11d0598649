#pragma once
// Visiting a std::variant with one lambda per alternative.

namespace platform {

template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace platform
