// The byte layer's reader and writer, declared for headers that only pass them on.
#pragma once

namespace bytes {
class Reader;
class Writer;
}  // namespace bytes
