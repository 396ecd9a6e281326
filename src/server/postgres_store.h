// The shared store: PostgreSQL through libpq. Several server processes, on
// one machine or several, use one database; each worker takes runs from
// the queue with FOR UPDATE SKIP LOCKED and holds the row locked while it
// verifies it, so that a run is verified by one worker, and goes back to
// the queue by itself when that worker's connection ends.
#pragma once

#include <memory>
#include <string>

#include "server/store.h"

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& connection, StoreDurability durability);
