// setup: touch taken.png
// The native save dialog: parented to the calling window, overwrite confirmation on,
// case-insensitive filters, the filter's extension added to a bare name, and our own
// question before a completed name replaces a file, asked without a loop of its own.
const cancelled = await testHost("realSaveDialog", { respond: "cancel" });
check("the dialog showed", cancelled.dialog !== null, cancelled);
check("cancelling chooses nothing", cancelled.chosen === null, cancelled);
check("it belongs to the calling window", cancelled.dialog?.transientFor === "main" && cancelled.dialog?.modal === true, cancelled.dialog);
check("it confirms before replacing a file", cancelled.dialog?.overwriteConfirmation === true, cancelled.dialog);
check("it proposes the name it was given", cancelled.dialog?.currentName === "Sprite 1.png", cancelled.dialog);
check("its filters match any letter case",
  patternsOf(cancelled.dialog) === "PNG: *.[pP][nN][gG]; vintra: *.[vV][iI][nN][tT][rR][aA]", cancelled.dialog?.filters);
// The case's own folder: a file of that name left in a shared one would bring up the overwrite question.
const accepted = await testHost("realSaveDialog", { respond: "accept", folder: "@FILES@", name: "vintra-e2e-sprite" });
check("a bare name gets the filter's extension", accepted.chosen === "@FILES@/vintra-e2e-sprite.png", accepted);
check("a name that replaces nothing is not questioned", accepted.question === null, accepted);

// "taken" becomes "taken.png", which exists: the dialog asks before replacing it.
const replaced = await testHost("realSaveDialog", { respond: "accept", folder: "@FILES@", name: "taken", replace: "yes" });
check("completing to an existing name asks first", replaced.question?.text === "“taken.png” already exists. Replace it?", replaced);
check("the question runs no loop of its own", replaced.question?.nestedLoop === false, replaced.question);
check("yes chooses the completed name", replaced.chosen === "@FILES@/taken.png", replaced);
const kept = await testHost("realSaveDialog", { respond: "accept", folder: "@FILES@", name: "taken", replace: "no" });
check("no shows the dialog again with the completed name", kept.question !== null && kept.again?.currentName === "taken.png", kept);
check("cancelling it then chooses nothing", kept.chosen === null, kept);
return result();
