#pragma once
#include <cstdint>
#include <string>

#include "engine/KezBase.h"

// One field of a multipart form upload. An upload takes its fields as the
// children of one plain KezBase node, in child order; HTTPfile copies every
// field into its request body when it is built, so the node, its fields and
// the bytes they point to may go as soon as the HTTPfile exists.
class UploadField : public KezBase {
 public:
  // `fileName` empty: a plain value (no filename attribute, no content
  // type). `data` is not owned and may be null when `length` is 0.
  UploadField(std::string name, std::string fileName, const void* data, uint32_t length);

  std::string name;
  std::string fileName;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  // The part's header in the body, written by HTTPfile.
  std::string partHeader;
};
