// Standard library pieces that some C++20 libraries still lack (the one that comes with
// the WebAssembly toolchain among them): the standard ones where they exist, else the
// same thing spelled out.
#pragma once

#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

namespace scoredist {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class to_type, class from_type>
  requires(sizeof(to_type) == sizeof(from_type) && std::is_trivially_copyable_v<to_type> &&
           std::is_trivially_copyable_v<from_type>)
constexpr to_type bit_cast(const from_type& from) noexcept {
  return __builtin_bit_cast(to_type, from);
}
#endif

#if defined(__cpp_lib_smart_ptr_for_overwrite)
using std::make_unique_for_overwrite;
#else
// Leaves the object or the array's elements default-initialized: no clearing of memory
// that is written before it is read.
template <class type>
  requires(!std::is_array_v<type>)
std::unique_ptr<type> make_unique_for_overwrite() {
  return std::unique_ptr<type>(new type);
}
template <class type>
  requires(std::is_unbounded_array_v<type>)
std::unique_ptr<type> make_unique_for_overwrite(std::size_t count) {
  return std::unique_ptr<type>(new std::remove_extent_t<type>[count]);
}
#endif

}  // namespace scoredist
