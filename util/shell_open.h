// Starts a program, or opens a document with the program the desktop uses for it, without
// waiting for it. Nothing is raised and the outcome is not reported: the caller goes on either way.
#pragma once

#include <QString>
#include <QStringList>

namespace velka {

// The eight arguments shellOpenFile passes: `arguments` padded to eight, a blank one replaced
// by a single space; arguments past the eighth are dropped.
QStringList ShellArguments(const QStringList& arguments);

// The same eight arguments as one parameter text: each in double quotes, separated by one space.
// With no arguments it is eight quoted single spaces.
QString shellParameterText(const QStringList& arguments);

// A program (an executable binary or script, by path or as a name found on PATH) is started
// with ShellArguments; any other file is handed, alone, to the document opener of
// systemEnvironment().
void shellOpenFile(const QString& fileName, const QStringList& arguments = {});

}  // namespace velka
