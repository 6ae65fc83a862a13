// The classes and methods the edit road works with (collections, tag names, documents, hints,
// the undo road's dictionary commands), set up for a test or benchmark process.
#pragma once

void RegisterEditRoadClasses();
