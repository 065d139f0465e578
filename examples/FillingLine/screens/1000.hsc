<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<PartInfo PartType="keystoke" PartName="Key1">
		<General Area="4 4 50 50" Desc="7" KeyCode="55" KeyText="7" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key2">
		<General Area="54 4 100 50" Desc="8" KeyCode="56" KeyText="8" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key3">
		<General Area="104 4 150 50" Desc="9" KeyCode="57" KeyText="9" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key4">
		<General Area="154 4 200 50" Desc="B" KeyCode="8" KeyText="B" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key5">
		<General Area="4 54 50 100" Desc="4" KeyCode="52" KeyText="4" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key6">
		<General Area="54 54 100 100" Desc="5" KeyCode="53" KeyText="5" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key7">
		<General Area="104 54 150 100" Desc="6" KeyCode="54" KeyText="6" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key8">
		<General Area="154 54 200 100" Desc="C" KeyCode="27" KeyText="C" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key9">
		<General Area="4 104 50 150" Desc="1" KeyCode="49" KeyText="1" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key10">
		<General Area="54 104 100 150" Desc="2" KeyCode="50" KeyText="2" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key11">
		<General Area="104 104 150 150" Desc="3" KeyCode="51" KeyText="3" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key12">
		<General Area="154 104 200 150" Desc="E" KeyCode="13" KeyText="E" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key13">
		<General Area="4 154 50 200" Desc="0" KeyCode="48" KeyText="0" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key14">
		<General Area="54 154 100 200" Desc="." KeyCode="46" KeyText="." CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key15">
		<General Area="104 154 150 200" Desc="-" KeyCode="45" KeyText="-" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key16">
		<General Area="154 154 200 200" Desc="E" KeyCode="13" KeyText="E" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
</ScrInfo>
