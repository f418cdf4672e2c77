#pragma once

#include "core/content/page_texts.h"

// What the history screen is for, in the current language: the tips panel and the help dialog.
PageText historyHelpText();
