#include "lib94/link/list_requests.h"
