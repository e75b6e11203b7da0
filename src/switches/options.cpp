/*   "options" : the options of one compile, as the command line gives them   */
#include "switches/options.h"

const compile_options *run_options = nullptr;
const std::atomic<bool> *run_cancel = nullptr;

const compile_options &options() {
  static const compile_options defaults;
  return run_options != nullptr ? *run_options : defaults;
}
