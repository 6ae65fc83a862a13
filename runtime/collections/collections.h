// The collection classes of the runtime: sorted arrays on the shared sort engine, lists,
// dictionaries and hashed dictionaries, texts and name atoms, bit arrays, tag dictionaries.
#pragma once

// Attaches the methods and class initialisers of every collection class. Start-up calls it
// before InitClasses; safe to call more than once.
void RegisterCollectionClasses();

// Frees the process-wide objects the runtime made and resets its contexts
// (ResetRuntimeContexts): the end of the program.
void ShutdownCollections();
