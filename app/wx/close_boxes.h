#pragma once

namespace zarvel {

// Closes every modal box of the program that is open now (a message, a
// question, the file chooser), as its close box would: each then returns
// as closed (a question as 取消), once the event loop runs again.
void CloseOpenBoxes();

}  // namespace zarvel
