// The licence-metadata library's process-wide state in one object, so that a test can put it
// back as a fresh program has it: the table factory shared by every font it opens (its table
// creators and the tags enabled for reading). Main thread only.
#pragma once

namespace epar {

class TableFactory;

struct EparContext {
  TableFactory* tableFactory = nullptr;  // holds one reference; made on first use
};

EparContext& Epar();

// Drops the context's reference to the table factory.
void ResetEparContext();

}  // namespace epar
