// Screen readers reach the menu of every pop-up button (a push button or a
// tool button with a menu): the button's accessible object holds the menu
// as its one child, so the menu's items are in the accessibility tree
// whether or not the menu is open, and showing the menu through the
// button's action answers at once (the menu opens on the next turn of the
// event loop, not inside the request).
#pragma once

// Installs the accessible objects of pop-up buttons; once is enough, later
// calls do nothing.
void InstallPopUpButtonAccessibility();
