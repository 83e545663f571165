#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lift_form.h"
#include "machine_profile.h"
#include "risky_lifts.h"

namespace zarvel::cli {

struct CliOptions {
  std::vector<std::string> files;
  bool keepToolParam = false;
  bool keepTemp = false;
  bool again = false;  // convert a program that looks converted already
  bool dryRun = false;
  bool check = false;  // classify the lifts; write nothing
  // --risky=keep|remove|refuse (--refuse-risky: refuse): what becomes of
  // the lifts whose removal is risky.
  RiskyLifts risky = RiskyLifts::kKeep;
  std::string riskyGivenAs;  // the argument that chose it, "--risky=keep" say; empty: the default
  LiftForm form = LiftForm::kApostrophe;  // --form=FORM: how a removed lift shows
  bool json = false;
  bool noSizeLimit = false;
  std::string backupSuffix;  // --backup: keep each original as FILE+suffix
  bool diff = false;         // print what converting would change; write nothing
  // The machine of the estimate of the time saved: --machine=FILE (else
  // the user's machine.conf, else the defaults), with --rapid-z, --rapid-xy
  // and --acceleration over it (0: not given). Read by ResolveMachine.
  std::string machineFile;
  double rapidZ = 0;
  double rapidXY = 0;
  double acceleration = 0;
  std::string picture;  // --picture=FILE: the toolpath's picture, .png or .svg
  MachineProfile machine;
  std::string machineSource;  // the file the profile came from; empty: the defaults
};

// What the command line asks for.
enum class CliRequest {
  kRun,         // process the files
  kShownHelp,   // --help or --version was answered on `out`
  kUsageError,  // the error and a hint went to `err`
};

// Whether the picture named is an SVG file (else a PNG).
bool PictureIsSvg(const std::string& picture);

CliRequest ParseCliOptions(const std::vector<std::string>& args, CliOptions* options,
                           std::ostream& out, std::ostream& err);

}  // namespace zarvel::cli
