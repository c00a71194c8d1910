// std::bit_cast for standard libraries that lack it (the one Debian's
// emscripten 3.1.6 ships), force-included into the WebAssembly build only,
// so that the core compiles there as it is. The compiler's builtin is what
// newer libraries implement it with.
#pragma once

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif
