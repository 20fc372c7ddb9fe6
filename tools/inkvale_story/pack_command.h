#pragma once
// `inkvale-story pack`: compiled episodes, book constants and images into content bundles.
int RunPackCommand(int argc, char** argv);
