#pragma once

#include "frame/commands/Command.h"

#include <QIcon>

// The toolbar's pictures, drawn by the program so they stay sharp at any size.
QIcon ToolbarIcon(Command commandId);
