// Setting up a run.
#pragma once

// Empties the tables, places the stars, spawns the two first obstacles, sets
// every run variable and starts the run.
void NewGame();
