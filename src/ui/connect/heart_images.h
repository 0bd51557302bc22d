// The shortcuts pop-up's images, drawn here: a small heart, and the same
// heart with a plus sign while a shortcut is to be made on OK.
#pragma once

#include <QIcon>

QIcon HeartImage(bool withPlus);
