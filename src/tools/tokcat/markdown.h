/*   "markdown" : the token reference for authors, as Markdown   */
#pragma once

// Prints docs/tokens.md: every condition, action, terminator and statement
// word with its code and arguments, and what each argument type accepts.
// Returns the exit status.
int print_token_markdown();
