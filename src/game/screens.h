// The title screen and the menu.
#pragma once

// The one-line credit shown on the title screen at column 5, row 21.
extern const char CreditLine[];

// Draws the whole title screen, draws and discards one random value, and
// sets GameState to Title, Score to 0 and Power to 3.
void ShowTitleScreen();

// Draws the menu and carries out its entries from the stylus.
void MenuStep();
