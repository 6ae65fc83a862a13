// The hint model's classes: clusters, hint lists and hint sets, blue zones. Start-up (and
// each test) calls RegisterHintClasses before the first send; it registers the document
// classes as well.
#pragma once

void RegisterHintClasses();
