#pragma once

// The options of a table of contents block.
struct DocContentsOptions {
    bool top = false;      // right after the headline, else at the end of its section
    bool every = false;    // a block for every headline, else for the first one only
    bool all = false;      // list the headlines of the whole document
    bool current = false;  // list the headlines of the headline's own level, itself included
    bool sub = false;      // list deeper levels too
};
