#pragma once

// Prepares the process for the embedded database engine; call first thing in main().
// Sets TZ to the system's zone file when unset (the zone is then read once, not per conversion)
// and FIREBIRD_LOCK to a per-user folder when unset (a lock folder made by another account
// would stop the engine).
void PrepareEngineEnvironment();
