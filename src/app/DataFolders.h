#pragma once

#include <QString>

// Where the console keeps its files. Beside the program while its folder is writable and not
// under /usr (a build folder, a portable copy, /opt/varnel owned by the operator); otherwise
// (installed under /usr, whoever starts it, or read-only) in the user's own data folder,
// $XDG_DATA_HOME/varnel, which is then the working folder too unless the console was started in
// a writable folder of the operator's choice.
class DataFolders final
{
public:
    // What the choice depends on, as the system tells it.
    struct Situation
    {
        QString programDir; // the executable's folder
        bool programDirWritable = true;
        QString currentDir;
        bool currentDirWritable = true;
        QString home;
        QString dataHome; // $XDG_DATA_HOME or its default, ~/.local/share
    };

    struct Choice
    {
        QString programDir; // settings, tables, archives, language files of the operator
        QString workingDir; // Device table, trace, port diagnostics
        // The program's own folder is not the data folder.
        bool separate = false;
    };

    static Choice choose(const Situation &situation);
    // Asks the system: writable means what access(W_OK) says, a read-only mount included.
    static Situation ofThisProcess();
};
