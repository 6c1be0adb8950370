# The Linux package's files as the Windows zip holds them.
s|^The package installs it as$|The zip holds it as|
s|^\.IR /usr/share/vozodor/zuno-config\.schema\.json \.$|.IR zuno-config.schema.json .|
