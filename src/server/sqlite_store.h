// The embedded store: one SQLite file in WAL mode, written with full
// synchronisation so that a run answered 202 survives the process killed
// and the machine losing power.
#pragma once

#include <memory>
#include <string>

#include "server/store.h"

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, StoreDurability durability);
