#include "camera/VMX_WheelCamera.h"

// The marker has no behaviour of its own; this unit keeps the class a header/source pair.
