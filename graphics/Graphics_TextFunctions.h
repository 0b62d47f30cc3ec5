#pragma once
// Script functions of text: font and alignment, measuring and drawing text.

void RegisterFontFunctions();
