// The collection classes of the runtime: sorted arrays on the shared sort engine, lists,
// dictionaries and hashed dictionaries, texts and name atoms, bit arrays, tag dictionaries.
#pragma once

// Attaches the methods and class initialisers of every collection class. Start-up calls it
// before InitClasses; safe to call more than once.
void RegisterCollectionClasses();

// Frees the process-wide objects the runtime's collections made (the name pool, the
// interpreter's null object, the real cache, the interned tag names, the document filter's
// stream object): the end of the program, or between tests.
void ShutdownCollections();
