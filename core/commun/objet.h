#pragma once
// Objects made with room for their members.

#include <cstddef>

#include "commun/json.h"

namespace tessaro {

// An empty object with room for `membres` members. The members of an ordered object live in one vector
// whose growth copies every member (the keys are const, so a member cannot be moved), arrays of 8,760
// hours included: an object that receives large members is made with room for all of them.
inline Json objet(std::size_t membres) {
  Json j = Json::object();
  j.get_ref<Json::object_t&>().reserve(membres);
  return j;
}

}  // namespace tessaro
