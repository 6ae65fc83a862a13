// The selection queries of paths live with the character edit operations.
#pragma once

#include "model/edit/selection_queries.h"
