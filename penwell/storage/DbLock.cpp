#include "DbLock.h"

// Constructed before any statement of the program can run (static initialisation).
TLock g_DbLock;
