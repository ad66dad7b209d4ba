#include "engine/KezBasePointer.h"

KEZ_IMPLEMENT_CLASS(KezBasePointer, "KezBasePointer", KezBase);
