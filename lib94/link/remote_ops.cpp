#include "lib94/link/remote_ops.h"
