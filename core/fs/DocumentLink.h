#pragma once
#include <QString>
#include <functional>

class Prompter;

// Checks a link to a document typed on a link card (companies and offers alike): an empty link
// is refused; a link whose file does not exist is refused when the file is to be copied, and
// otherwise saved only when the user confirms. resolve turns the link into the file's path.
bool acceptDocumentLink(Prompter &p, const QString &link, const std::function<QString(const QString &)> &resolve,
                        bool copy);
