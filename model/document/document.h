// The classes of the document model. Start-up (and each test) calls RegisterDocumentClasses
// before the first send.
#pragma once

// Attaches the methods of the path, encoding menu and document classes; safe to call more
// than once.
void RegisterDocumentClasses();
