#pragma once
// Opening the addresses a user meets in texts and attachments. The web, mail and file transfer
// open at once; any other scheme (a script, another program's own scheme, a local file) may run
// something on this computer, so it is opened only after a question whose default answer is No.
class QString;
class QUrl;

// Whether the address opens without a question: http, https, mailto and ftp.
bool OpensWithoutQuestion(const QUrl& url);
// The question for any other address; true when the user said Yes.
bool ConfirmUnusualAddress(const QUrl& url);
// A link target as written in a text ("www." gets "http://", an existing path is a file): opens
// it, asking first where the address is not a plain web or mail one. False when nothing opened.
bool OpenAddress(const QString& target);
