#pragma once

#include "persistence/persisted_app_state.h"
#include "persistence/state_file_store.h"

// The sealed "state.zavik" in the data directory, holding the persisted application state.
using AppStateStore = zavik::StateFileStore<PersistedAppState>;
