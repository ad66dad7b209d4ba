#pragma once
#include <string>

// "Class::method" of the calling function, for log lines and error reports.
#define KEZ_METHOD (::kezMethodName(__PRETTY_FUNCTION__))
// The source file relative to the source tree ("engine/Logger.cpp").
#define KEZ_FILE (::kezSourceName(__FILE__))

// Reduces a compiler's full function signature to "Class::method".
std::string kezMethodName(const char* prettyFunction);
// Drops everything up to and including the "src/" folder of a source path.
const char* kezSourceName(const char* path);
