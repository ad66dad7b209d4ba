/*
 * Stores one form field's name, file name and a pointer to its bytes with their length; the bytes
 * are not copied.
 */
#include "game/widgets/UploadField.h"

#include <utility>

UploadField::UploadField(std::string name, std::string fileName, const void* data, uint32_t length)
    : name(std::move(name)),
      fileName(std::move(fileName)),
      data(static_cast<const uint8_t*>(data)),
      length(length) {}
