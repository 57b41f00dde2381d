/*
 * Opens the server when one is set, else the file; only a file open gets the log.
 */
#include "db/DatabaseLocation.h"

#include "db/Database.h"

void DatabaseLocation::open(Database &database, ActivityLog *log) const
{
    if (server)
        database.open(*server);
    else
        database.open(file, log);
}
